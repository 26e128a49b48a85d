// The test build of lvrcalc, lvrcalc_walker, evaluates every step by the tree walker: the
// reference that the column path's tests hold the compiled programs to. The tests' own binary
// links it too, for the parts of lvrcalc's core it calls.

#include "CsvJob.h"

namespace lvrcalc {

EvaluationPath BuildEvaluationPath() {
    return EvaluationPath::Walker;
}

}  // namespace lvrcalc
