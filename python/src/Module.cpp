// The extension module _lvrutl under the Python package lvrutl: parsing, dumping and typing
// formulas, and evaluating them over columns. The package's Python half (lvrutl/__init__.py)
// turns lists and frames into the mapping of arrays this half takes and raises the errors.
#include "ColumnEvaluation.h"
#include "Formula.h"
#include "PythonColumns.h"

#include "LVRUTLCommon/expression/LVRUTLExprAnalysis.h"

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <memory>
#include <string>

namespace lvrpy {
namespace {

namespace py = pybind11;

using OutArray = py::array_t<double, py::array::c_style>;

// parse(text, allow_xor) -> (formula, None, None) or (None, offset, message).
py::tuple ParseText(const std::string& text, bool allowXor) {
    SyntaxProblem problem;
    std::unique_ptr<Formula> formula = Formula::Parse(text, allowXor, &problem);
    if (formula == nullptr) {
        return py::make_tuple(py::none(), problem.offset, problem.message);
    }
    return py::make_tuple(py::cast(std::move(formula)), py::none(), py::none());
}

// The type of the formula's value for variables of the given types.
LVRUTL_EXPR_TYPE TypeOf(const Formula& formula, const py::dict& types) {
    ColumnSet columns;
    for (const auto& item : types) {
        auto column = std::make_shared<Column>();
        column->type = item.second.cast<LVRUTL_EXPR_TYPE>();
        columns.Add(item.first.cast<std::string>(), std::move(column));
    }
    columns.BindSlots(formula.names());
    return formula.Type(columns);
}

// The numbers as the result's dtype: int64 or bool for int and bool formulas, unless some
// record failed and holds NaN.
py::array NumericResult(OutArray numbers, LVRUTL_EXPR_TYPE type, const FailureCount& failures) {
    if (type == LVRUTL_TYPE_REAL || failures.count != 0) {
        return std::move(numbers);
    }
    return numbers.attr("astype")(type == LVRUTL_TYPE_INT ? "int64" : "bool");
}

py::array ObjectResult(const std::vector<Cell>& cells) {
    py::array result(py::dtype("O"),
                     std::vector<py::ssize_t>{static_cast<py::ssize_t>(cells.size())});
    auto** slots = static_cast<PyObject**>(result.mutable_data());
    for (std::size_t i = 0; i < cells.size(); ++i) {
        PyObject* old = slots[i];
        slots[i] = CellObject(cells[i]).release().ptr();
        Py_XDECREF(old);
    }
    return result;
}

std::string TypeName(LVRUTL_EXPR_TYPE type) {
    return py::str(py::cast(type).attr("name")).cast<std::string>();
}

// The caller's array for the results of a formula of numbers: float64, one-dimensional,
// contiguous, writeable, one element per record.
OutArray CheckedOut(const py::object& out, LVRUTL_EXPR_TYPE type, std::size_t records) {
    if (!py::isinstance<py::array>(out)) {
        throw py::type_error("out must be a NumPy array of float64");
    }
    const auto array = py::reinterpret_borrow<py::array>(out);
    if (!array.dtype().is(py::dtype::of<double>()) || array.ndim() != 1 || !array.writeable() ||
        (array.flags() & py::array::c_style) == 0) {
        throw py::value_error("out must be a writeable, contiguous 1-D array of float64");
    }
    if (static_cast<std::size_t>(array.shape(0)) != records) {
        throw py::value_error("out has " + std::to_string(array.shape(0)) + " elements, the data " +
                              std::to_string(records) + " records");
    }
    if (!LVRUTLExprAnalysis::IsNumberType(type)) {
        throw py::type_error("out takes the values of a formula of numbers, not of type " +
                             TypeName(type));
    }
    return py::reinterpret_borrow<OutArray>(out);
}

// evaluate(formula, columns, threads, walker, out) -> (array, failure count, first failing
// record, reason of that failure or None). out, when not None, receives the numbers and is the
// array returned.
py::tuple Evaluate(const Formula& formula, PythonColumns& data, unsigned threads, bool walker,
                   const py::object& out) {
    const ColumnSet columns = data.SetFor(formula);
    EvaluationOptions options;
    options.records = data.records();
    options.threads = threads;
    options.path = walker ? EvaluationPath::Walker : EvaluationPath::Fastest;

    const LVRUTL_EXPR_TYPE type = formula.Type(columns);
    FailureCount failures;
    py::array result;
    if (!out.is_none() || LVRUTLExprAnalysis::IsNumberType(type)) {
        OutArray numbers = out.is_none() ? OutArray(static_cast<py::ssize_t>(options.records))
                                         : CheckedOut(out, type, options.records);
        double* target = numbers.mutable_data();
        {
            py::gil_scoped_release unlocked;
            failures = EvaluateNumbers(formula, columns, options, target);
        }
        result = out.is_none() ? NumericResult(std::move(numbers), type, failures) : numbers;
    } else {
        std::vector<Cell> cells(options.records);
        {
            py::gil_scoped_release unlocked;
            failures = EvaluateCells(formula, columns, options, cells.data());
        }
        result = ObjectResult(cells);
    }
    if (failures.count == 0) {
        return py::make_tuple(result, 0, py::none(), py::none());
    }
    return py::make_tuple(result, failures.count, failures.first,
                          FailureReason(formula, columns, failures.first));
}

}  // namespace
}  // namespace lvrpy

PYBIND11_MODULE(_lvrutl, module) {
    namespace py = pybind11;
    using lvrpy::Formula;
    using lvrpy::PythonColumns;
    module.attr("__version__") = LVRUTL_VERSION;

    py::enum_<LVRUTL_EXPR_TYPE>(module, "Type", "The expression language's types of values.")
        .value("UNSET", LVRUTL_TYPE_UNSET)
        .value("NULL", LVRUTL_TYPE_NULL)
        .value("BOOL", LVRUTL_TYPE_BOOL)
        .value("INT", LVRUTL_TYPE_INT)
        .value("REAL", LVRUTL_TYPE_REAL)
        .value("STRING", LVRUTL_TYPE_STRING);

    py::class_<Formula>(module, "Formula")
        .def_property_readonly("text",
                               [](const Formula& formula) { return py::bytes(formula.text()); })
        .def_property_readonly("names", &Formula::names)
        .def_property_readonly("reads_computed_names", &Formula::readsComputedNames)
        .def("dump",
             [](const Formula& formula) {
                 const std::string text = formula.Dump();
                 return lvrpy::CellObject(lvrpy::Cell{LVRUTL_TYPE_STRING, 0.0, text});
             })
        .def("type_of", &lvrpy::TypeOf);
    py::class_<PythonColumns>(module, "Columns")
        .def(py::init<py::dict, py::ssize_t, py::object>(), py::arg("data"), py::arg("records"),
             py::arg("na"))
        .def_property_readonly("records", &PythonColumns::records);
    module.def("parse", &lvrpy::ParseText, py::arg("text"), py::arg("allow_xor"));
    module.def("evaluate", &lvrpy::Evaluate, py::arg("formula"), py::arg("columns"),
               py::arg("threads"), py::arg("walker"), py::arg("out"));
}
