// A session picture's address, as the store writes it and the router reads it back.
#include <gtest/gtest.h>

#include "platform/web/session/ImageAddress.h"

namespace {

using web::ImageAddress;

// The version is the largest 64-bit value, so the written text carries all twenty digits and Of
// must read them back without losing any.
TEST(ImageAddress, IsReadBackAsItWasWritten) {
  const ImageAddress written{"0123456789abcdef", "QrCodeImage", 18446744073709551615u};
  const std::string text = written.Text();
  EXPECT_EQ(text, "/image/0123456789abcdef/QrCodeImage/18446744073709551615.jpg");
  const auto read = ImageAddress::Of(text);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->session, written.session);
  EXPECT_EQ(read->control, written.control);
  EXPECT_EQ(read->version, written.version);
}

// Each path differs from the written form in one way: another extension, a query mark, too few or
// too many segments, an empty, signed or non-digit version, a version one past the 64-bit maximum,
// another prefix, no leading slash, or an upper-case extension.
TEST(ImageAddress, APathOfAnyOtherFormIsNone) {
  for (const char* path : {
           "/image/s/c/7.png", "/image/s/c/7.jpg?", "/image/s/7.jpg", "/image/7.jpg", "/image/.jpg", "/image/s/c/.jpg",
           "/image/s/c/x7.jpg", "/image/s/c/7x.jpg", "/image/s/c/-1.jpg", "/image/s/c/+1.jpg", "/image/s/c/1/2.jpg",
           "/image/s/c/18446744073709551616.jpg", "/files/s/c/7.jpg", "image/s/c/7.jpg", "/image/s/c/7.JPG"})
    EXPECT_FALSE(ImageAddress::Of(path)) << path;
}

}  // namespace
