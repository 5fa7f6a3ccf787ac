/*
 * Overloads of GoogleTest's PrintTo, which it finds by argument-dependent lookup; they must
 * therefore stay in the namespace of the types they print.
 */
#pragma once
// Readable test failures for the document's types.

#include <ostream>

#include "core/document/document.h"

namespace vantrell {

inline void PrintTo(const CommandRow& row, std::ostream* os) {
  *os << "{\"" << row.description << "\", \"" << row.programFile << "\", \"" << row.parameters << "\"}";
}

inline void PrintTo(const DocumentHeader& h, std::ostream* os) {
  *os << "{title \"" << h.title << "\", path \"" << h.programPath << "\", increment \"" << h.increment << "\", cmdow "
      << h.cmdow << "}";
}

}  // namespace vantrell
