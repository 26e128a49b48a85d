// PythonColumns: the values of a Python mapping made into a ColumnSet, and results made back into
// NumPy arrays. A contiguous, aligned float64 array is read in place (the set points at its
// buffer and the keeper holds a reference to it); other numeric dtypes are converted once to
// doubles; object and text arrays become cells; Python scalars become one-value columns. Needs
// the interpreter's lock.
#pragma once

#include "ColumnSet.h"

#include <pybind11/pybind11.h>

#include <cstddef>
#include <string>
#include <vector>

namespace lvrpy {

class PythonColumns {
public:
    // Adds data[name] to the set as the column name. Raises TypeError for a value that cannot be
    // a column and ValueError for an array that is not one-dimensional or whose length differs
    // from the columns added before.
    void Add(ColumnSet& set, const std::string& name, pybind11::handle value);

    // Makes every column have records records, as the columns of from have (a frame, whose
    // formula may read no column at all).
    void ExpectRecords(std::size_t records, const std::string& from) { NoteLength(from, records); }

    // The records of the set: the arrays' common length, or 1 when there are only scalars.
    std::size_t records() const { return haveLength_ ? length_ : 1; }

private:
    void NoteLength(const std::string& name, std::size_t length);

    std::vector<pybind11::object> kept_;  // the arrays whose buffers the set reads in place
    std::size_t length_ = 0;
    bool haveLength_ = false;
    std::string lengthFrom_;
};

// A cell as a Python object: None, bool, int, float or str (bytes that are not UTF-8 are kept as
// surrogate escapes).
pybind11::object CellObject(const Cell& cell);

}  // namespace lvrpy
