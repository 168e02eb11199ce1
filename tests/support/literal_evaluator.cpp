// Placeholder translation unit; the literal per-case evaluator lands here.
