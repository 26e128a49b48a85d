// The shipped lvrcalc evaluates by compiled programs wherever they fit.

#include "CsvJob.h"

namespace lvrcalc {

EvaluationPath BuildEvaluationPath() {
    return EvaluationPath::Programs;
}

}  // namespace lvrcalc
