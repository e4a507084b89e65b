#pragma once
// The two 16 x 16 icons of the main form's image list, drawn here and encoded as PNG with alpha:
// 0, a blue disc with a white paper plane (the messenger); 1, a round blue web icon bearing "www".

#include <memory>
#include <string>
#include <vector>

#include "platform/web/controls/ImageList.h"

const std::vector<std::string>& ImageListIcons();
// The same icons ready for the browser, made once and shared by every session's image list.
const std::shared_ptr<const web::TUniNativeImageList::TImages>& ImageListImages();
