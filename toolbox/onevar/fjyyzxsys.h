// fjyyzxsys: the factorisation tool of the "daishushi" worksheet. The
// coefficients of a polynomial in x of degree up to 7, highest first, are
// typed into B26:I26 (0 for a missing power). The tool writes the polynomial
// into B27 and its factorisation into B28, exponents raised: the greatest
// common divisor of the coefficients (from "daishu"!E3, which computes it from
// "daishu"!B2:K2), the power of x that divides it, and one factor found by
// Kronecker's search with its quotient, or the reduced polynomial when no
// factor exists. With nothing to take out and no factor, B28 is cleared and
// C28 says "原式不能分解". AB26:AI26 keeps the coefficients of the last run; an
// unchanged row rewrites nothing.
#pragma once

namespace vek {

class romvek;

// The message in C28 when a sample value has too many divisors or is too
// large for the search.
inline constexpr const char* too_large_to_factorise = "多项式太大，这里不能分解。";

// Runs the tool on `self`'s bound daishushisheet and daishusheet, reading
// divisors through self's own qbys. Never raises: a failing host call ends
// the run quietly, leaving what it wrote.
void fjyyzxsys(romvek& self);

}  // namespace vek
