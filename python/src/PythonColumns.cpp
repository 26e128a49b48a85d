/*
 * Turns Python values into the typed columns a formula is evaluated over, and cells back into
 * Python objects. The constructor fixes the record count that the arrays must share; SetFor then
 * asks Get for the columns a formula reads, and Get serves them from a cache or has Convert build
 * them. Numeric arrays go through ConvertNumbers to a buffer of doubles; other arrays and scalars
 * become cells through CellOf and, where the reading or the contents call for it, doubles through
 * MakeReals. Columns may point into buffers that the PythonColumns object keeps alive, so a
 * ColumnSet must not outlive it.
 */
#include "PythonColumns.h"

#include "LVRUTLCommon/expression/LVRUTLExprAnalysis.h"
#include "LVRUTLCommon/text/LVRUTLConversionFunctions.h"

#include <pybind11/numpy.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace lvrpy {
namespace {

namespace py = pybind11;

using DoubleArray = py::array_t<double, py::array::c_style | py::array::forcecast>;

constexpr double kMissing = std::numeric_limits<double>::quiet_NaN();
// Every integer up to this magnitude is a real exactly; beyond it a real rounds.
constexpr std::int64_t kExactIntegers = std::int64_t{1} << 53;

// Both ends count as fitting: 2147483647 does, 2147483648 does not. NaN fails both comparisons and
// so does not fit.
bool FitsInt(double value) {
    return value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max();
}

[[noreturn]] void RaiseOverflow(const std::string& name, const std::string& value) {
    const std::string message = "column '" + name + "' holds the integer " + value +
                                ", too large for the expression language: its numbers are "
                                "32-bit ints and reals, which hold integers exactly up to 2**53";
    // The Python error has to be set first, because error_already_set picks up the pending one
    // when it is constructed.
    PyErr_SetString(PyExc_OverflowError, message.c_str());
    throw py::error_already_set();
}

// The text as UTF-8, with surrogate escapes turned back into the raw bytes they stand for, the
// inverse of what CellObject does for strings. Any other lone surrogate cannot be encoded and
// raises.
std::string Utf8Bytes(py::handle text) {
    const py::object bytes = py::reinterpret_steal<py::object>(
        PyUnicode_AsEncodedString(text.ptr(), "utf-8", "surrogateescape"));
    if (!bytes) {
        throw py::error_already_set();
    }
    return std::string(PyBytes_AS_STRING(bytes.ptr()),
                       static_cast<std::size_t>(PyBytes_GET_SIZE(bytes.ptr())));
}

// A Python int as a cell: the language's int within 32 bits, a real up to 2**53.
Cell IntegerCell(const std::string& name, py::handle value) {
    int overflow = 0;
    const long long integer = PyLong_AsLongLongAndOverflow(value.ptr(), &overflow);
    // -1 is also an ordinary value and the result on overflow, so only a pending Python error
    // tells a failure.
    if (integer == -1 && PyErr_Occurred()) {
        throw py::error_already_set();
    }
    // The overflow flag must be tested along with the range: for 2**70 the call returns -1, which
    // the range alone would accept.
    if (overflow != 0 || integer > kExactIntegers || integer < -kExactIntegers) {
        RaiseOverflow(name, py::str(value).cast<std::string>());
    }
    Cell cell;
    cell.number = static_cast<double>(integer);
    cell.type = FitsInt(cell.number) ? LVRUTL_TYPE_INT : LVRUTL_TYPE_REAL;
    return cell;
}

// The one type of all the cells, or UNSET when they differ.
LVRUTL_EXPR_TYPE CommonType(const std::vector<Cell>& cells) {
    if (cells.empty()) {
        return LVRUTL_TYPE_UNSET;
    }
    // Without this loop a mixed column would pass for the type of its first cell: 1 followed by
    // 'a' must give UNSET, not INT.
    for (const Cell& cell : cells) {
        if (cell.type != cells.front().type) {
            return LVRUTL_TYPE_UNSET;
        }
    }
    return cells.front().type;
}

// A number text is one that the language reads as a number whole, blanks around it allowed.
double NumberOfText(const std::string& text) {
    const char* start = text.c_str();
    const char* end = start;
    const double number = LVRUTLConversionFunctions::ConvertStrToDouble(start, &end);
    if (end == start) {
        return kMissing;
    }
    while (*end == ' ' || *end == '\t') {
        ++end;
    }
    // The second test refuses text with a NUL inside: in the three characters '1', NUL, 'x' the
    // scan stops at the NUL, which is not the end of the string. For "12 " the blank is skipped
    // and the end is reached, giving 12.
    return *end == '\0' && end == start + text.size() ? number : kMissing;
}

// A cell read as a real: numbers as they are, number text as its number, the rest missing.
double RealOfCell(const Cell& cell) {
    if (LVRUTLExprAnalysis::IsNumberType(cell.type)) {
        return cell.number;
    }
    return cell.type == LVRUTL_TYPE_STRING ? NumberOfText(cell.text) : kMissing;
}

// Cells that hold only numbers and missing values, some of each, are a column of reals.
bool IsNumbersWithGaps(const std::vector<Cell>& cells) {
    // Both flags are needed. Numbers without a gap stay cells, so 1 and 2.5 keep their own types,
    // and a column of nothing but missing values is not made into reals.
    bool number = false;
    bool missing = false;
    for (const Cell& cell : cells) {
        if (cell.type == LVRUTL_TYPE_STRING) {
            return false;
        }
        number |= LVRUTLExprAnalysis::IsNumberType(cell.type);
        missing |= cell.type == LVRUTL_TYPE_NULL;
    }
    return number && missing;
}

// Replaces the cells by doubles that the column itself owns. It overwrites the type too, so a
// caller that wants to keep the earlier type must save it first.
void MakeReals(Column& column) {
    column.ownNumbers.resize(column.cells.size());
    std::transform(column.cells.begin(), column.cells.end(), column.ownNumbers.begin(),
                   &RealOfCell);
    column.cells.clear();
    column.numbers = column.ownNumbers.data();
    column.type = LVRUTL_TYPE_REAL;
}

// Integers are the language's ints while every value has 32 bits, reals otherwise.
LVRUTL_EXPR_TYPE IntegerColumnType(const double* numbers, std::size_t count) {
    // An empty array passes the loop and is a column of ints.
    for (std::size_t i = 0; i < count; ++i) {
        if (!FitsInt(numbers[i])) {
            return LVRUTL_TYPE_REAL;
        }
    }
    return LVRUTL_TYPE_INT;
}

// Raises OverflowError for a 64-bit integer array holding a value that no real holds exactly.
void CheckExactIntegers(const std::string& name, const py::array& array) {
    // Integers narrower than 8 bytes are below 2**53 in magnitude, so there is nothing to scan.
    if (array.itemsize() < 8) {
        return;
    }
    // Unsigned values are scanned as unsigned, since those from 2**63 up would turn negative as
    // int64 and be reported with the wrong number.
    if (array.dtype().kind() == 'u') {
        const auto values = py::array_t<std::uint64_t, py::array::forcecast>::ensure(array);
        const auto view = values.unchecked<1>();
        for (py::ssize_t i = 0; i < view.shape(0); ++i) {
            if (view(i) > static_cast<std::uint64_t>(kExactIntegers)) {
                RaiseOverflow(name, std::to_string(view(i)));
            }
        }
        return;
    }
    const auto values = py::array_t<std::int64_t, py::array::forcecast>::ensure(array);
    const auto view = values.unchecked<1>();
    for (py::ssize_t i = 0; i < view.shape(0); ++i) {
        if (view(i) > kExactIntegers || view(i) < -kExactIntegers) {
            RaiseOverflow(name, std::to_string(view(i)));
        }
    }
}

bool IsAligned(const double* numbers) {
    return reinterpret_cast<std::uintptr_t>(numbers) % alignof(double) == 0;
}

}  // namespace

PythonColumns::PythonColumns(py::dict data, py::ssize_t records, py::object na)
    : data_(std::move(data)), na_(std::move(na)) {
    const py::module_ numpy = py::module_::import("numpy");
    numpyBool_ = numpy.attr("bool_");
    numpyInteger_ = numpy.attr("integer");
    numpyFloating_ = numpy.attr("floating");
    // The frame's length is noted before the arrays' so that a mismatch is reported against the
    // frame. A negative count leaves the first array to set the length.
    if (records >= 0) {
        NoteLength("the frame", static_cast<std::size_t>(records));
    }
    for (const auto& item : data_) {
        if (!py::isinstance<py::array>(item.second)) {
            continue;
        }
        const std::string name = item.first.cast<std::string>();
        const auto array = py::reinterpret_borrow<py::array>(item.second);
        if (array.ndim() != 1) {
            throw py::value_error("column '" + name + "' must be one-dimensional, not of " +
                                  std::to_string(array.ndim()) + " dimensions");
        }
        NoteLength("column '" + name + "'", static_cast<std::size_t>(array.shape(0)));
    }
}

// The first length noted becomes the reference, and its origin is kept for the message: after a of
// 3 records, b of 2 raises "column 'b' has 2 records, column 'a' 3".
void PythonColumns::NoteLength(const std::string& what, std::size_t length) {
    if (!haveLength_) {
        haveLength_ = true;
        length_ = length;
        lengthFrom_ = what;
        return;
    }
    if (length != length_) {
        throw py::value_error(what + " has " + std::to_string(length) + " records, " + lengthFrom_ +
                              " " + std::to_string(length_));
    }
}

ColumnSet PythonColumns::SetFor(const Formula& formula) {
    ColumnSet set;
    // A computed name can turn out to be any column, so all are converted, and one that cannot be
    // read raises even if no record would have asked for it.
    if (formula.readsComputedNames()) {
        for (const auto& item : data_) {
            const std::string name = item.first.cast<std::string>();
            set.Add(name, Get(name, Reading::Values));
        }
    }
    const std::vector<std::string>& names = formula.names();
    for (std::size_t slot = 0; slot < names.size(); ++slot) {
        // A name without data is no error here: it is left out of the set, though BindSlots still
        // receives it.
        if (!data_.contains(names[slot])) {
            continue;
        }
        const Reading reading = formula.ReadsOnlyAsReal(slot) ? Reading::Reals : Reading::Values;
        set.Add(names[slot], Get(names[slot], reading));
    }
    set.BindSlots(names);
    return set;
}

std::shared_ptr<const Column> PythonColumns::Get(const std::string& name, Reading reading) {
    // The reading is part of the key because it changes the result: the text "12" is a string for
    // Values and the number 12 for Reals. A conversion that throws stores nothing, so the next
    // request tries again.
    const auto key = std::make_pair(name, reading);
    const auto found = converted_.find(key);
    if (found != converted_.end()) {
        return found->second;
    }
    std::shared_ptr<const Column> column = Convert(name, data_[name.c_str()], reading);
    converted_.emplace(key, column);
    return column;
}

std::shared_ptr<Column> PythonColumns::Convert(const std::string& name, py::handle value,
                                               Reading reading) {
    auto column = std::make_shared<Column>();
    if (py::isinstance<py::array>(value)) {
        const auto array = py::reinterpret_borrow<py::array>(value);
        const char kind = array.dtype().kind();
        // The reading plays no part for these dtypes, as their values are doubles either way. NaN
        // in a float array stays a real, unlike in an object column.
        if (kind == 'f' || kind == 'i' || kind == 'u' || kind == 'b') {
            return ConvertNumbers(name, array);
        }
        if (kind != 'O' && kind != 'U' && kind != 'S') {
            throw py::type_error("column '" + name + "' has dtype " +
                                 py::str(array.dtype()).cast<std::string>() +
                                 ", which the expression language cannot read");
        }
        // tolist gives str or bytes for text dtypes but hands the elements of an object array over
        // as they are, which is why CellOf also meets NumPy scalars.
        const py::list items = array.attr("tolist")();
        column->cells.reserve(items.size());
        for (py::handle item : items) {
            // In an object column NaN is a missing value, as pandas writes one into text.
            const Cell cell = CellOf(name, item);
            const bool isNan = cell.type == LVRUTL_TYPE_REAL && std::isnan(cell.number);
            column->cells.push_back(isNan ? Cell() : cell);
        }
    } else {
        column->scalar = true;
        column->cells.push_back(CellOf(name, value));
    }
    column->type = CommonType(column->cells);
    if (reading == Reading::Reals || IsNumbersWithGaps(column->cells) ||
        (column->scalar && LVRUTLExprAnalysis::IsNumberType(column->type))) {
        // Saved because MakeReals sets REAL. A scalar 3 keeps INT for Values and becomes REAL for
        // Reals; an object column of 1 and None has no common type and becomes the reals 1 and
        // NaN.
        const LVRUTL_EXPR_TYPE type = column->type;
        MakeReals(*column);
        column->type = reading == Reading::Reals || !LVRUTLExprAnalysis::IsNumberType(type)
                           ? LVRUTL_TYPE_REAL
                           : type;
    }
    return column;
}

std::shared_ptr<Column> PythonColumns::ConvertNumbers(const std::string& name,
                                                      const py::array& array) {
    const char kind = array.dtype().kind();
    if (kind == 'i' || kind == 'u') {
        // This must look at the original integers: once converted to double, 2**53 + 1 has rounded
        // to 2**53 and would pass.
        CheckExactIntegers(name, array);
    }
    auto column = std::make_shared<Column>();
    // Already float64, contiguous and aligned: ensure hands back the array itself.
    DoubleArray numbers = DoubleArray::ensure(array);
    if (!numbers) {
        throw py::error_already_set();
    }
    column->numbers = numbers.data();
    // A contiguous float64 array can still start at an odd address, for example as a view into a
    // byte buffer; its values are then copied to aligned storage.
    if (!IsAligned(column->numbers)) {
        column->ownNumbers.assign(column->numbers, column->numbers + numbers.size());
        column->numbers = column->ownNumbers.data();
    }
    // The column holds only a raw pointer, so this reference keeps the buffer alive. Moving the
    // handle does not move the buffer.
    kept_.push_back(std::move(numbers));
    const auto count = static_cast<std::size_t>(array.shape(0));
    column->type = kind == 'f'   ? LVRUTL_TYPE_REAL
                   : kind == 'b' ? LVRUTL_TYPE_BOOL
                                 : IntegerColumnType(column->numbers, count);
    return column;
}

bool PythonColumns::IsMissing(py::handle value) const {
    // The marker is compared by identity, since comparing with pandas' NA by == yields NA rather
    // than a truth value.
    return value.is_none() || (!na_.is_none() && value.is(na_));
}

Cell PythonColumns::CellOf(const std::string& name, py::handle value) const {
    Cell cell;
    if (IsMissing(value)) {
        return cell;
    }
    // Bools must be tested before ints: Python's bool is a subclass of int, so True would
    // otherwise become the int 1.
    if (py::isinstance<py::bool_>(value) || py::isinstance(value, numpyBool_)) {
        cell.type = LVRUTL_TYPE_BOOL;
        cell.number = PyObject_IsTrue(value.ptr()) == 1 ? 1.0 : 0.0;
        return cell;
    }
    if (py::isinstance<py::int_>(value) || py::isinstance(value, numpyInteger_)) {
        return IntegerCell(name, py::int_(py::reinterpret_borrow<py::object>(value)));
    }
    if (py::isinstance<py::float_>(value) || py::isinstance(value, numpyFloating_)) {
        cell.type = LVRUTL_TYPE_REAL;
        cell.number = py::float_(py::reinterpret_borrow<py::object>(value)).cast<double>();
        return cell;
    }
    if (py::isinstance<py::str>(value)) {
        cell.type = LVRUTL_TYPE_STRING;
        cell.text = Utf8Bytes(value);
        return cell;
    }
    if (py::isinstance<py::bytes>(value)) {
        cell.type = LVRUTL_TYPE_STRING;
        // Bytes are taken unchanged, so b'abc' and 'abc' make equal text.
        cell.text = value.cast<std::string>();
        return cell;
    }
    throw py::type_error("column '" + name + "' holds a value of type " +
                         py::str(py::type::of(value).attr("__name__")).cast<std::string>() +
                         "; columns hold numbers, bools, str, bytes and missing values");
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
        // Missing values and cells without a type both become None.
        default:
            return py::none();
    }
}

}  // namespace lvrpy
