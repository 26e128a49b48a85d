from typing import Any, Literal, Mapping, Optional, Union

from . import Expression

_Errors = Literal["raise", "nan"]
_Formula = Union[str, Expression]

def evaluate(expression: _Formula, data: Any, *, errors: _Errors = ...,
             threads: Optional[int] = ..., return_failures: bool = ...) -> Any: ...
def evaluate_many(formulas: Mapping[str, _Formula], data: Any, *, errors: _Errors = ...,
                  threads: Optional[int] = ..., return_failures: bool = ...) -> Any: ...
