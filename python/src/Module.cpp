// The extension module _lvrutl under the Python package lvrutl: parsing, dumping and typing
// formulas, and evaluating them over columns. The package's Python half (lvrutl/__init__.py)
// turns lists and frames into the mapping of arrays this half takes and raises the errors.
#include "ColumnEvaluation.h"
#include "Formula.h"
#include "PythonColumns.h"
#include "ReportSink.h"

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <memory>
#include <string>

namespace lvrpy {
namespace {

namespace py = pybind11;

// parse(text) -> (formula, None, None) or (None, offset, message).
py::tuple ParseText(const std::string& text) {
    SyntaxProblem problem;
    std::unique_ptr<Formula> formula = Formula::Parse(text, &problem);
    if (formula == nullptr) {
        return py::make_tuple(py::none(), problem.offset, problem.message);
    }
    return py::make_tuple(py::cast(std::move(formula)), py::none(), py::none());
}

// The type code of the formula's value for variables of the given type codes.
int TypeOf(const Formula& formula, const py::dict& types) {
    ColumnSet columns;
    for (const auto& item : types) {
        columns.Add(item.first.cast<std::string>()).type =
            static_cast<LVRUTL_EXPR_TYPE>(item.second.cast<int>());
    }
    columns.BindSlots(formula.names());
    return static_cast<int>(formula.Type(columns));
}

bool IsNumericType(LVRUTL_EXPR_TYPE type) {
    return type == LVRUTL_TYPE_BOOL || type == LVRUTL_TYPE_INT || type == LVRUTL_TYPE_REAL;
}

// The numbers as the result's dtype: int64 or bool for int and bool formulas, unless some
// record failed and holds NaN.
py::array NumericResult(py::array_t<double> numbers, LVRUTL_EXPR_TYPE type,
                        const FailureCount& failures) {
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

// evaluate(formula, columns, records, threads, walker) -> (array, failure count, first failing
// record, reason of that failure or None). columns holds every column the formula may read;
// records, when not negative, is the number of records of the frame they come from.
py::tuple Evaluate(const Formula& formula, const py::dict& data, py::ssize_t records,
                   unsigned threads, bool walker) {
    ColumnSet columns;
    PythonColumns converter;
    if (records >= 0) {
        converter.ExpectRecords(static_cast<std::size_t>(records), "the frame");
    }
    for (const auto& item : data) {
        converter.Add(columns, item.first.cast<std::string>(), item.second);
    }
    columns.BindSlots(formula.names());
    EvaluationOptions options;
    options.records = converter.records();
    options.threads = threads;
    options.path = walker ? EvaluationPath::Walker : EvaluationPath::Fastest;

    const LVRUTL_EXPR_TYPE type = formula.Type(columns);
    FailureCount failures;
    py::array result;
    if (IsNumericType(type)) {
        py::array_t<double> numbers(static_cast<py::ssize_t>(options.records));
        double* out = numbers.mutable_data();
        {
            py::gil_scoped_release unlocked;
            failures = EvaluateNumbers(formula, columns, options, out);
        }
        result = NumericResult(std::move(numbers), type, failures);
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
    lvrpy::ReportSink::InstallListener();

    py::class_<Formula>(module, "Formula")
        .def_property_readonly("text", &Formula::text)
        .def_property_readonly("names", &Formula::names)
        .def_property_readonly("reads_computed_names", &Formula::readsComputedNames)
        .def("dump",
             [](const Formula& formula) {
                 const std::string text = formula.Dump();
                 return lvrpy::CellObject(lvrpy::Cell{LVRUTL_TYPE_STRING, 0.0, text});
             })
        .def("type_of", &lvrpy::TypeOf);
    module.def("parse", &lvrpy::ParseText);
    module.def("evaluate", &lvrpy::Evaluate, py::arg("formula"), py::arg("columns"),
               py::arg("records"), py::arg("threads"), py::arg("walker"));
}
