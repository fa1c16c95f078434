// The verdict of the chase without running it pass by pass.
//
// The chase with functional dependencies reaches the same final tableau,
// up to renaming of row symbols, whatever order the dependencies are applied
// in; only which cells end as "a" decides the verdict. So the verdict can come
// from any computation of that fixpoint. This one works on attribute numbers
// instead of names, keeps only the cells that are not a row's own unused
// symbol, and revisits a dependency for a row only when one of the row's
// left-side cells has changed class.
#pragma once

// True when the chased tableau of dekk, columnNames and ff has a row that
// holds "a" in every column (or has no columns). Reads the globals only.
// closureFirst false skips the quick closure over "a" cells, so that tests
// can check the full fixpoint alone.
bool fastChaseIsLossless(bool closureFirst = true);
