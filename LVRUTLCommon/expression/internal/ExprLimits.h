// Depth limits of the expression language, shared by the parser and the evaluator. Parsing and
// evaluating recurse, so text or trees deep enough to exhaust a thread's stack must fail cleanly
// instead. Constants only; not installed.
//
// Both limits are sized for a thread with a 256 KiB stack in the costliest build we run, an
// unoptimised one with the address sanitizer, leaving room for the host's frames and hooks. The
// figures below were measured with g++ 12 on x86-64 by parsing and evaluating at growing depths
// on a thread whose stack was painted beforehand; remeasure when the recursion changes.
#pragma once

namespace lvrutl::internal {

// The deepest the parser nests: every parenthesised expression, call argument, subscript,
// branch of the conditional, prefix operator, right operand of ** and indirect reference opens
// one level inside the one around it. Text nested deeper fails with a syntax error.
//
// The costliest level is a subscript or a call argument, which passes through every parse
// function once: about 2.4 KiB of stack with the sanitizer, 1.2 KiB unoptimised, 1 KiB
// optimised. 64 levels, far beyond real formulas, thus take at most about 160 KiB.
constexpr int kExprMaxNesting = 64;

// The most node levels from the root of a tree to its deepest leaf (a lone literal is one
// level). The parser rejects text whose tree would be deeper, and the evaluator, which recurses
// once per level, fails on deeper trees that hosts built themselves. Operator chains such as
// 1+1+...+1 are parsed by a loop, not by recursion: they are bounded here, not by the nesting.
//
// The evaluator takes about 0.9 KiB per level with the sanitizer (0.5 KiB unoptimised), so 200
// levels take about 180 KiB; an evaluator change that costs more per level must lower this.
constexpr int kExprMaxTreeDepth = 200;

}  // namespace lvrutl::internal
