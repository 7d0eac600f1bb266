#pragma once

#include <string>

// The fewest single characters inserted, deleted or replaced that turn a into b (Levenshtein).
int editDistance(const std::string &a, const std::string &b);
