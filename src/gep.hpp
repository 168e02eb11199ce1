// Constants of the classic experiment, the rules that give a chromosome its
// lengths and levels for any head, and the tables every stage shares.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace gep {

inline constexpr int kRuns = 100;
inline constexpr int kGenerations = 100;
inline constexpr int kPopulationSize = 100;
inline constexpr int kMaxFitness = 128;
inline constexpr int kCaseCount = 128;
inline constexpr int kGenes = 1;
inline constexpr int kHeadLength = 15;
inline constexpr int kFunctionCount = 24;
inline constexpr int kTerminalCount = 7;
inline constexpr int kSymbolCount = kFunctionCount + kTerminalCount;  // 31
inline constexpr int kLevelWidth = 26;
inline constexpr int kRootTranspositionCount = 10;
inline constexpr int kIsTranspositionCount = 10;
inline constexpr int kMutationCount = 200;
inline constexpr int kRecombinationCount = 50;
// The largest hit count that still scores fitness 1.
inline constexpr int kHitThreshold = 96;

// No function takes more than three arguments, so 2h + 1 tail positions
// complete any head: 31 in the classic.
constexpr int TailLength(int head) { return 2 * head + 1; }
constexpr int GeneLength(int head) { return head + TailLength(head); }  // 46
// A function stands no deeper than its position and only the head holds
// them, so head + 1 levels hold every expression: 16.
constexpr int LevelCount(int head) { return head + 1; }
inline constexpr int kTailLength = TailLength(kHeadLength);
inline constexpr int kGeneLength = GeneLength(kHeadLength);
inline constexpr int kLevels = LevelCount(kHeadLength);

// The weighted alphabet: a symbol that fills several entries is drawn that much more often.
inline constexpr std::string_view FunctionTerminalSet = "AAAOOONNNIIIXXXDDDRRRMMMcuau1u3";

// A symbol's code, the number of its entry counting from 1. Every code is
// below 100, so a byte holds it: a chromosome copied or moved is a quarter of
// what wider codes would cost.
using Code = std::uint8_t;

// The largest experiment a variant may describe.
inline constexpr int kMaxHeadLength = 21;
inline constexpr int kMaxGenes = 10;
inline constexpr int kMaxGeneLength = GeneLength(kMaxHeadLength);  // 64
inline constexpr int kMaxLevels = LevelCount(kMaxHeadLength);
inline constexpr int kMaxFunctionEntries = 64;
// Every code stays below 100, where point mutation draws from its stream of residues.
inline constexpr int kMaxTerminalEntries = 32;
inline constexpr int kMaxSymbolCount = kMaxFunctionEntries + kMaxTerminalEntries;
static_assert(kMaxSymbolCount < 100);
inline constexpr int kMaxPopulationSize = 1000;

inline constexpr char kEmptySlot = '#';
inline constexpr char kValidMark = 'T';
inline constexpr char kRejectedMark = 'E';

}  // namespace gep
