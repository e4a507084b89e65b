#pragma once
#include "platform/web/session/First.h"
