// Reads a JPEG file on stdin and prints the text of every QR symbol zbar finds in it, one a line.
// The browser tests decode the page's QR image with it.
#include <iostream>
#include <iterator>
#include <string>

#include "tests/qrcode/ZbarOracle.h"

int main() {
  std::string jpeg((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
  for (const auto& text : qrtest::DecodeJpeg(jpeg)) std::cout << text << "\n";
  return 0;
}
