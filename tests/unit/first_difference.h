// Compares two lists in order and, when they differ, names the first item that does (with
// where it lies, when the caller can say) rather than printing both lists whole.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

// `item` names one entry ("draw", "frame"); `whereIs`, if given, says more about entry i of
// the expected list (the cell a draw lies in, say).
template <typename T>
::testing::AssertionResult sameInOrder(
    const std::vector<T>& expected, const std::vector<T>& got, const std::string& item,
    const std::function<std::string(std::size_t)>& whereIs = nullptr) {
  const std::size_t common = std::min(expected.size(), got.size());
  std::size_t first = 0;
  while (first < common && expected[first] == got[first]) {
    ++first;
  }
  if (first == expected.size() && first == got.size()) {
    return ::testing::AssertionSuccess();
  }
  std::ostringstream what;
  what << "first difference at " << item << " " << first << " (of " << expected.size()
       << " expected, " << got.size() << " got)";
  if (whereIs && first < expected.size()) {
    what << ", " << whereIs(first);
  }
  what << ": expected ";
  if (first < expected.size()) {
    what << ::testing::PrintToString(expected[first]);
  } else {
    what << "nothing more";
  }
  what << ", got ";
  if (first < got.size()) {
    what << ::testing::PrintToString(got[first]);
  } else {
    what << "nothing more";
  }
  std::size_t differing = 0;
  for (std::size_t index = first; index < common; ++index) {
    differing += expected[index] == got[index] ? 0 : 1;
  }
  what << "; " << differing << " of the " << common << " compared differ";
  return ::testing::AssertionFailure() << what.str();
}
