from typing import Any, Dict, Literal, Mapping, Optional, Tuple, Union, overload

import numpy as np

from ._lvrutl import Type as Type

__version__: str

_Errors = Literal["raise", "nan"]
_Formula = Union[str, "Expression"]

class ExpressionError(SyntaxError):
    position: int
    def __init__(self, message: str, text: str, position: int) -> None: ...

class EvaluationError(ValueError):
    record: int
    label: Any
    count: int
    reason: str
    def __init__(self, message: str, record: int, label: Any, count: int, reason: str) -> None: ...

class Failures:
    count: int
    first: Optional[int]
    label: Any
    reason: Optional[str]
    def __init__(self, count: int = ..., first: Optional[int] = ..., label: Any = ...,
                 reason: Optional[str] = ...) -> None: ...

class Expression:
    def __init__(self, text: str, allow_xor: bool = ...) -> None: ...
    @property
    def text(self) -> str: ...
    @property
    def allow_xor(self) -> bool: ...
    @property
    def names(self) -> Tuple[str, ...]: ...
    def dump(self) -> str: ...
    def type(self, types: Optional[Mapping[str, Any]] = ...) -> str: ...
    def evaluate(self, data: Any = ..., *, errors: _Errors = ..., threads: Optional[int] = ...,
                 out: Optional[np.ndarray] = ..., return_failures: bool = ...) -> Any: ...

def parse(text: str, *, allow_xor: bool = ...) -> Expression: ...
@overload
def evaluate(expression: _Formula, data: Any = ..., *, errors: _Errors = ...,
             threads: Optional[int] = ..., out: Optional[np.ndarray] = ...,
             return_failures: Literal[False] = ...) -> Any: ...
@overload
def evaluate(expression: _Formula, data: Any = ..., *, errors: _Errors = ...,
             threads: Optional[int] = ..., out: Optional[np.ndarray] = ...,
             return_failures: Literal[True]) -> Tuple[Any, Failures]: ...
@overload
def evaluate_many(formulas: Mapping[str, _Formula], data: Any = ..., *, errors: _Errors = ...,
                  threads: Optional[int] = ..., return_failures: Literal[False] = ...) -> Any: ...
@overload
def evaluate_many(formulas: Mapping[str, _Formula], data: Any = ..., *, errors: _Errors = ...,
                  threads: Optional[int] = ...,
                  return_failures: Literal[True]) -> Tuple[Any, Dict[str, Failures]]: ...
