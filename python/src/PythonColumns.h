// PythonColumns: the values of a Python mapping made into the ColumnSet of each formula that
// reads them, and results made back into Python objects. A contiguous, aligned float64 array is
// read in place (the column points at its buffer and the converter holds a reference to it);
// other numeric dtypes are converted once to doubles; object and text arrays become cells, or
// numbers where they hold only numbers and missing values; Python scalars become one-value
// columns. A column that a formula reads only as reals is read as numbers: number text is its
// number, and a missing value (None, pandas' NA, NaN) or other text is NaN. Each conversion is
// made once and shared by every formula over the same data. Needs the interpreter's lock.
#pragma once

#include "ColumnSet.h"
#include "Formula.h"

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace lvrpy {

class PythonColumns {
public:
    // data maps names to arrays and scalars; records, when not negative, is the number of records
    // of the frame they come from (whose formulas may read no column at all); na is the object
    // that stands for a missing value besides None and NaN (pandas.NA), or None. Raises
    // ValueError for an array that is not one-dimensional or whose length differs from the
    // others'.
    PythonColumns(pybind11::dict data, pybind11::ssize_t records, pybind11::object na);

    // The columns that formula reads, as it reads them: its literal names, and every column
    // when it reads names it computes. Raises TypeError for a value that cannot be a column and
    // OverflowError for an integer beyond what a real holds exactly.
    ColumnSet SetFor(const Formula& formula);

    // The records of the data: the arrays' common length, or 1 when there are only scalars.
    std::size_t records() const { return haveLength_ ? length_ : 1; }

private:
    enum class Reading { Values, Reals };

    void NoteLength(const std::string& name, std::size_t length);
    std::shared_ptr<const Column> Get(const std::string& name, Reading reading);
    std::shared_ptr<Column> Convert(const std::string& name, pybind11::handle value,
                                    Reading reading);
    std::shared_ptr<Column> ConvertNumbers(const std::string& name, const pybind11::array& array);
    Cell CellOf(const std::string& name, pybind11::handle value) const;
    bool IsMissing(pybind11::handle value) const;

    pybind11::dict data_;
    pybind11::object na_;
    pybind11::object numpyBool_, numpyInteger_, numpyFloating_;
    std::map<std::pair<std::string, Reading>, std::shared_ptr<const Column>> converted_;
    std::vector<pybind11::object> kept_;  // the arrays whose buffers columns read in place
    std::size_t length_ = 0;
    bool haveLength_ = false;
    std::string lengthFrom_;
};

// A cell as a Python object: None, bool, int, float or str (bytes that are not UTF-8 are kept as
// surrogate escapes).
pybind11::object CellObject(const Cell& cell);

}  // namespace lvrpy
