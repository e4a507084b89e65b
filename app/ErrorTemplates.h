#pragma once
// The server's three stored error pages (Portuguese), each with the placeholder "[###message###]".

#include "platform/web/session/ServerMessages.h"

web::TServerMessages StoredServerMessages();
