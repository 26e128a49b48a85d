/*
 * Turns Python values into columns that an expression can read, and result cells back into Python
 * objects. Add splits its input three ways: a value that is not an array becomes a scalar column,
 * a numeric array a run of doubles, and an object or text array a vector of cells. The type stored
 * beside the doubles tells how to read them. The set borrows memory that kept_ holds alive, so the
 * PythonColumns object has to outlive the use of the set.
 */
#include "PythonColumns.h"

#include <pybind11/numpy.h>

#include <cstdint>
#include <limits>

namespace lvrpy {
namespace {

namespace py = pybind11;

using DoubleArray = py::array_t<double, py::array::c_style | py::array::forcecast>;

// NaN fails both comparisons and so does not fit; 2147483647 fits and 2147483648 does not.
bool FitsInt(double value) {
    return value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max();
}

// Surrogate escapes turn back into the raw bytes they stand for, so U+DCFF gives the single byte
// 0xFF, the reverse of the decoding in CellObject. Another lone surrogate such as U+D800 cannot be
// encoded, and Python's error is passed on.
std::string Utf8Bytes(py::handle text) {
    const py::object bytes = py::reinterpret_steal<py::object>(
        PyUnicode_AsEncodedString(text.ptr(), "utf-8", "surrogateescape"));
    if (!bytes) {
        throw py::error_already_set();
    }
    return std::string(PyBytes_AS_STRING(bytes.ptr()),
                       static_cast<std::size_t>(PyBytes_GET_SIZE(bytes.ptr())));
}

Cell CellOfObject(const std::string& name, py::handle value) {
    Cell cell;
    if (value.is_none()) {
        return cell;
    }
    // Python's bool is a subclass of int, so this test has to come before the one for integers, or
    // True would become the int 1.
    if (py::isinstance<py::bool_>(value)) {
        cell.type = LVRUTL_TYPE_BOOL;
        cell.number = value.cast<bool>() ? 1.0 : 0.0;
        return cell;
    }
    if (py::isinstance<py::int_>(value)) {
        // The language's integers have 32 bits; a larger one is kept as a real.
        cell.number = value.cast<double>();
        cell.type = FitsInt(cell.number) ? LVRUTL_TYPE_INT : LVRUTL_TYPE_REAL;
        return cell;
    }
    if (py::isinstance<py::float_>(value)) {
        cell.type = LVRUTL_TYPE_REAL;
        cell.number = value.cast<double>();
        return cell;
    }
    if (py::isinstance<py::str>(value)) {
        cell.type = LVRUTL_TYPE_STRING;
        cell.text = Utf8Bytes(value);
        return cell;
    }
    if (py::isinstance<py::bytes>(value)) {
        cell.type = LVRUTL_TYPE_STRING;
        cell.text = value.cast<std::string>();
        return cell;
    }
    throw py::type_error("column '" + name + "' holds a value of type " +
                         py::str(py::type::of(value).attr("__name__")).cast<std::string>() +
                         "; columns hold numbers, bools, str, bytes and None");
}

// The one type of all the cells, or UNSET when they differ.
LVRUTL_EXPR_TYPE CommonType(const std::vector<Cell>& cells) {
    if (cells.empty()) {
        return LVRUTL_TYPE_UNSET;
    }
    for (const Cell& cell : cells) {
        // Types have to match exactly: the object array [1, 2.5] holds an INT and a REAL and gives
        // UNSET, not REAL.
        if (cell.type != cells.front().type) {
            return LVRUTL_TYPE_UNSET;
        }
    }
    return cells.front().type;
}

// Integers are the language's ints while every value has 32 bits, reals otherwise.
LVRUTL_EXPR_TYPE IntegerColumnType(const double* numbers, std::size_t count) {
    // One value out of range makes the whole column real: [1, 2147483648] is REAL. An empty column
    // stays INT.
    for (std::size_t i = 0; i < count; ++i) {
        if (!FitsInt(numbers[i])) {
            return LVRUTL_TYPE_REAL;
        }
    }
    return LVRUTL_TYPE_INT;
}

bool IsAligned(const double* numbers) {
    return reinterpret_cast<std::uintptr_t>(numbers) % alignof(double) == 0;
}

}  // namespace

void PythonColumns::NoteLength(const std::string& name, std::size_t length) {
    // The first length noted, from an array or from ExpectRecords, is the one later arrays must
    // match. The separate flag is needed because 0 is a valid length.
    if (!haveLength_) {
        haveLength_ = true;
        length_ = length;
        lengthFrom_ = "column '" + name + "'";
        return;
    }
    if (length != length_) {
        throw py::value_error("column '" + name + "' has " + std::to_string(length) +
                              " records, column '" + lengthFrom_ + "' " + std::to_string(length_));
    }
}

void PythonColumns::Add(ColumnSet& set, const std::string& name, py::handle value) {
    if (!py::isinstance<py::array>(value)) {
        Column& column = set.Add(name);
        column.scalar = true;
        const Cell cell = CellOfObject(name, value);
        column.type = cell.type;
        if (cell.type == LVRUTL_TYPE_BOOL || cell.type == LVRUTL_TYPE_INT ||
            cell.type == LVRUTL_TYPE_REAL) {
            column.ownNumbers.assign(1, cell.number);
            column.numbers = column.ownNumbers.data();
            return;
        }
        column.cells.push_back(cell);
        return;
    }
    const py::array array = py::reinterpret_borrow<py::array>(value);
    if (array.ndim() != 1) {
        throw py::value_error("column '" + name + "' must be one-dimensional, not of " +
                              std::to_string(array.ndim()) + " dimensions");
    }
    // Checked before the column is added, so an array of the wrong length adds nothing to the set.
    NoteLength(name, static_cast<std::size_t>(array.shape(0)));
    const char kind = array.dtype().kind();
    Column& column = set.Add(name);
    switch (kind) {
        case 'f':
        case 'i':
        case 'u':
        case 'b': {
            // Already float64, contiguous and aligned: ensure hands back the array itself.
            DoubleArray numbers = DoubleArray::ensure(array);
            if (!numbers) {
                throw py::error_already_set();
            }
            column.numbers = numbers.data();
            // The conversion asks for the dtype and for C order but not for alignment, so an array
            // over a packed buffer may start at an odd address; its values are then copied.
            if (!IsAligned(column.numbers)) {
                column.ownNumbers.assign(column.numbers, column.numbers + numbers.size());
                column.numbers = column.ownNumbers.data();
            }
            // For a converted array this reference keeps the new doubles alive. Moving the handle
            // leaves the buffer where it is, so column.numbers stays valid.
            kept_.push_back(std::move(numbers));
            const std::size_t count = static_cast<std::size_t>(array.shape(0));
            // The kind is that of the source array, because after the conversion the values are
            // float64 whatever they were before.
            column.type = kind == 'f'   ? LVRUTL_TYPE_REAL
                          : kind == 'b' ? LVRUTL_TYPE_BOOL
                                        : IntegerColumnType(column.numbers, count);
            return;
        }
        case 'O':
        case 'U':
        case 'S': {
            const py::list items = array.attr("tolist")();
            column.cells.reserve(items.size());
            for (py::handle item : items) {
                column.cells.push_back(CellOfObject(name, item));
            }
            column.type = CommonType(column.cells);
            return;
        }
        default:
            throw py::type_error("column '" + name + "' has dtype " +
                                 py::str(array.dtype()).cast<std::string>() +
                                 ", which the expression language cannot read");
    }
}

py::object CellObject(const Cell& cell) {
    switch (cell.type) {
        case LVRUTL_TYPE_BOOL:
            return py::bool_(cell.number != 0.0);
        case LVRUTL_TYPE_INT:
            return py::int_(static_cast<long long>(cell.number));
        case LVRUTL_TYPE_REAL:
            return py::float_(cell.number);
        case LVRUTL_TYPE_STRING: {
            PyObject* text = PyUnicode_DecodeUTF8(
                cell.text.data(), static_cast<Py_ssize_t>(cell.text.size()), "surrogateescape");
            if (text == nullptr) {
                throw py::error_already_set();
            }
            return py::reinterpret_steal<py::object>(text);
        }
        // A cell of a type not listed above, such as UNSET, becomes None.
        default:
            return py::none();
    }
}

}  // namespace lvrpy
