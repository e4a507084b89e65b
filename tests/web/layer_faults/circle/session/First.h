#pragma once
// Two headers that include each other: the include check refuses them.
#include "platform/web/session/Second.h"
