#!/usr/bin/env python3
"""Writes assays.csv: a synthetic drill-hole assay table for trying lvrcalc.

Nothing in it was measured. Holes are drilled through an invented porphyry copper-gold system:
a cover of overburden, then a sequence of rock units whose grades depend on the unit. Some
assays are missing on purpose (no sample, lost core), so that the table has empty fields.

The output depends on nothing but this file: the random numbers come from a fixed-seed
generator of our own, so every run writes the same bytes.

    python3 examples/make_assays.py > examples/assays.csv
"""

import math
import sys

HOLE_COUNT = 40
SEED = 20240611

# name, mean copper %, mean gold g/t, mean density t/m3, mean run length in m
LITHOLOGIES = [
    ("andesite", 0.12, 0.05, 2.70, 30.0),
    ("porphyry", 0.55, 0.30, 2.62, 45.0),
    ("breccia, hydrothermal", 0.95, 0.70, 2.58, 12.0),
    ("skarn", 0.80, 0.45, 2.95, 10.0),
    ("diorite", 0.20, 0.08, 2.75, 25.0),
]


class SplitMix64:
    """A small generator whose output is fixed by its seed on every Python version."""

    MASK = (1 << 64) - 1

    def __init__(self, seed):
        self.state = seed & self.MASK

    def next_u64(self):
        self.state = (self.state + 0x9E3779B97F4A7C15) & self.MASK
        z = self.state
        z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & self.MASK
        z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & self.MASK
        return z ^ (z >> 31)

    def uniform(self):
        """A real in [0, 1)."""
        return (self.next_u64() >> 11) / float(1 << 53)

    def normal(self):
        """A standard normal deviate (Box-Muller)."""
        u1 = 1.0 - self.uniform()
        u2 = self.uniform()
        return math.sqrt(-2.0 * math.log(u1)) * math.cos(2.0 * math.pi * u2)

    def choice(self, items):
        return items[int(self.uniform() * len(items))]


def lognormal(rng, mean, spread):
    """A positive value around mean, skewed to the right as assay grades are."""
    return mean * math.exp(spread * rng.normal() - spread * spread / 2.0)


def sample_length(rng):
    """Mostly 2 m samples, with some 1 m and 1.5 m ones near contacts."""
    r = rng.uniform()
    if r < 0.75:
        return 2.0
    if r < 0.90:
        return 1.5
    return 1.0


def hole_rows(rng, hole_id):
    depth = 120.0 + 60.0 * math.floor(rng.uniform() * 4.0)
    cover = 2.0 * (1 + int(rng.uniform() * 4))
    rows = [(hole_id, 0.0, cover, None, None, 1.9, "overburden")]
    at = cover
    unit = rng.choice(LITHOLOGIES)
    unit_end = at + lognormal(rng, unit[4], 0.5)
    while at < depth:
        if at >= unit_end:
            unit = rng.choice(LITHOLOGIES)
            unit_end = at + lognormal(rng, unit[4], 0.5)
        name, cu_mean, au_mean, density_mean, _ = unit
        to = min(at + sample_length(rng), depth)
        cu = lognormal(rng, cu_mean, 0.6)
        au = lognormal(rng, au_mean * (0.5 + cu / (2.0 * cu_mean)), 0.5)
        density = density_mean + 0.04 * rng.normal()
        if rng.uniform() < 0.02:
            au = None  # gold not assayed
        if rng.uniform() < 0.01:
            density = None  # no density measurement
        if rng.uniform() < 0.005:
            cu, au = None, None  # core lost
        rows.append((hole_id, at, to, cu, au, density, name))
        at = to
    return rows


def text(value, decimals):
    return "" if value is None else f"{value:.{decimals}f}"


def csv_field(value):
    if any(c in value for c in ',"\r\n'):
        return '"' + value.replace('"', '""') + '"'
    return value


def main():
    rng = SplitMix64(SEED)
    out = sys.stdout
    out.write("hole_id,from,to,cu_pct,au_gpt,density,lithology\n")
    for n in range(1, HOLE_COUNT + 1):
        for hole_id, at, to, cu, au, density, name in hole_rows(rng, f"DH{n:03d}"):
            fields = [hole_id, text(at, 1), text(to, 1), text(cu, 3), text(au, 2),
                      text(density, 2), csv_field(name)]
            out.write(",".join(fields) + "\n")


if __name__ == "__main__":
    main()
