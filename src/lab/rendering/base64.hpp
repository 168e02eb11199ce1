// Bytes as base64 text (the standard alphabet, with padding), for the images
// the page carries in data URIs.
#pragma once

#include <string>
#include <string_view>

namespace gep::lab {

std::string Base64(std::string_view bytes);

}  // namespace gep::lab
