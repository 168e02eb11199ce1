#include "lab/records/sweep_work.hpp"

#include "lab/settings/study_size.hpp"

namespace gep::lab {

SweepWork::SweepWork(SeedRange seeds, std::vector<Shape> variants) : seeds_(seeds), variants_(std::move(variants)) {
  CheckStudySize(variants_.size(), seeds_);
}

}  // namespace gep::lab
