#pragma once
// URL encoding of a room name into the last segment of its room address.

#include <string>
#include <string_view>

// A-Z, a-z, 0-9 and ! $ ' ( ) * - . @ _ stay; a blank becomes "+"; every other unit below 128 becomes
// "%" and two upper-case hex digits; anything else is written as its UTF-8 bytes, each as "%XX". The
// text is read up to its first NUL. A surrogate pair is one character and gives its four UTF-8 bytes;
// a lone surrogate gives the bytes of U+FFFD. The result holds only ASCII characters.
std::u16string URLEncode(std::u16string_view text);
