#pragma once
// Every socket helper in one include.
#include "net/helpers/activity_socket_helper.h"
#include "net/helpers/ad_socket_helper.h"
#include "net/helpers/brand_socket_helper.h"
#include "net/helpers/free_coin_socket_helper.h"
#include "net/helpers/lobby_socket_helper.h"
#include "net/helpers/mailbox_socket_helper.h"
#include "net/helpers/main_game_socket_helper.h"
#include "net/helpers/player_socket_helper.h"
#include "net/helpers/push_socket_helper.h"
#include "net/helpers/rank_socket_helper.h"
#include "net/helpers/shop_socket_helper.h"
#include "net/helpers/slot_socket_helper.h"
