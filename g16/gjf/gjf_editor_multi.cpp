#include <cstddef>
#include <iterator>
#include <string>
#include <utility>

#include "g16/gjf/gjf_editor.hpp"

namespace vorm::g16::gjf {

namespace {

// Written between two jobs; each job's text already ends with the blank line that closes
// its last section, so the separator line follows it directly.

}  // namespace

GJFMultiEditor::GJFMultiEditor(GJFMultiData multi_data) {
  editors_.reserve(multi_data.jobs.size());
  for (GJFData& job : multi_data.jobs) editors_.emplace_back(std::move(job));
}

void GJFMultiEditor::validate_job_index(std::size_t index) const {
  if (index >= editors_.size()) {
    throw GJFParseException("Invalid job index: " + std::to_string(index) +
                            " (total jobs: " + std::to_string(editors_.size()) + ")");
  }
}

GJFEditor& GJFMultiEditor::job(std::size_t index) {
  validate_job_index(index);
  return editors_[index];
}

const GJFEditor& GJFMultiEditor::job(std::size_t index) const {
  validate_job_index(index);
  return editors_[index];
}

void GJFMultiEditor::add_job(const GJFData& data) { editors_.emplace_back(data); }

void GJFMultiEditor::add_job(GJFData&& data) { editors_.emplace_back(std::move(data)); }

void GJFMultiEditor::insert_job(std::size_t index, const GJFData& data) {
  if (index > editors_.size()) {
    throw GJFParseException("Invalid job index for insert: " + std::to_string(index));
  }
  editors_.insert(std::next(editors_.begin(), static_cast<std::ptrdiff_t>(index)), GJFEditor(data));
}

void GJFMultiEditor::remove_job(std::size_t index) {
  validate_job_index(index);
  editors_.erase(std::next(editors_.begin(), static_cast<std::ptrdiff_t>(index)));
}

GJFMultiData GJFMultiEditor::get_multi_data() const {
  GJFMultiData multi;
  multi.jobs.reserve(editors_.size());
  for (const GJFEditor& editor : editors_) multi.jobs.push_back(editor.get_data());
  return multi;
}

}  // namespace vorm::g16::gjf
