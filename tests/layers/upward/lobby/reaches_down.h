#pragma once
// A lobby header that includes lower modules and a generated schema: allowed.
#include "framework/account/coin_definition.h"
#include "login.pb.h"
