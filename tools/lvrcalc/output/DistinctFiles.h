// A --csv run never writes over what it reads, nor two of its outputs into one file: the check
// made before anything is opened for writing. A free function; any thread.
#pragma once

#include <string>

namespace lvrcalc {

// Why the outputs of a run cannot be written: one of them (the CSV output, standard output when
// output is empty or "-", and the errors list unless errors is empty) is the input (standard
// input for "-") or another output. Empty when every output is a file of its own, or a device
// or FIFO, which is written in place and cannot be written over.
std::string SharedFileProblem(const std::string& input, const std::string& output,
                              const std::string& errors);

}  // namespace lvrcalc
