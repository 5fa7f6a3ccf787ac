#pragma once

#include <span>

namespace vantrell::tool {

// "publish keygen [NAME]" and "publish sign FOLDER --key NAME.key ...".
int publishCommand(std::span<char*> arguments);

}  // namespace vantrell::tool
