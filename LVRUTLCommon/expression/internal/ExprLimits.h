// Depth limits of the expression language, shared by the parser and the evaluator. Parsing and
// evaluating recurse, so text or trees deep enough to exhaust a thread's stack must fail cleanly
// instead. Constants only; not installed.
//
// One budget bounds both how deep text nests and how deep trees grow. The dump writes every
// operator in call form, so a tree D levels deep dumps as calls nested D - 1 deep, while the
// parser reaches that depth without any nesting in a chain such as 1+1+...+1, which it reads by
// a loop. With less nesting allowed than tree depth, the parser would build trees whose dump it
// cannot read back.
//
// The budget is sized for a thread with a 256 KiB stack, in optimised and unoptimised builds,
// leaving room for the host's frames and hooks. The figures below were measured on x86-64 by
// parsing and evaluating at growing depths on a thread whose stack was painted beforehand, with
// g++ 12 unless stated; remeasure when the recursion changes. The address sanitizer's redzones
// make frames about twice as large with g++ and four and a half times with clang: builds with it
// are not held to 256 KiB, and the tests give their small-stack threads eight times the stack.
#pragma once

namespace lvrutl::internal {

// The most node levels from the root of a tree to its deepest leaf (a lone literal is one
// level). The parser rejects text whose tree would be deeper, and the evaluator, which recurses
// once per level, fails on deeper trees that hosts built themselves. Operator chains are bounded
// here, not by the nesting.
//
// The evaluator's costliest level takes about 0.4 KiB unoptimised and 0.25 KiB optimised (0.5
// KiB with clang unoptimised), so 200 levels take at most about 100 KiB; an evaluator change
// that costs more per level must lower this.
constexpr int kExprMaxTreeDepth = 200;

// The deepest the parser nests: every parenthesised expression, call argument, subscript,
// branch of the conditional, prefix operator, right operand of ** and indirect reference opens
// one level inside the one around it. Text nested deeper fails with a syntax error.
//
// The costliest levels are subscripts and call arguments whose text holds an operator waiting
// for the nested operand (a[1 + a[1 + ...]]), which pass through the frames of every level above
// the operand and one frame of the operator's precedence climbing: about 0.6 KiB unoptimised and
// 0.35 KiB optimised, so 200 levels take at most about 125 KiB. Clang's unoptimised code takes
// 1.2 KiB, 244 KiB at the limit, which still fits but leaves the least room: it is the build to
// remeasure first. Operators waiting for their right operands cost a frame each however they
// nest, and there are never more than kExprMaxTreeDepth - 1 of them (the parser refuses the next
// one, whose tree could only be too deep): 20 levels of parentheses each behind ten operators of
// rising precedence take at most 35 KiB optimised and 77 KiB with clang unoptimised.
constexpr int kExprMaxNesting = kExprMaxTreeDepth;

static_assert(kExprMaxNesting >= kExprMaxTreeDepth,
              "the dump of the deepest tree nests one level less than the tree is deep");

}  // namespace lvrutl::internal
