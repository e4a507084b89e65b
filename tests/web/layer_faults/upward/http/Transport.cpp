// A transport that reaches up to the page: the include check refuses it.
#include "platform/web/page/Router.h"
