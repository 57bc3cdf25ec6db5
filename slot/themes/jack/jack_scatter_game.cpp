/*
 * Lets the any game's base read its fields first, then binds four more template names to inherited
 * members.
 */
#include "slot/themes/jack/jack_scatter_game.h"

#include "engine/fields.h"

void JackScatterGameProcessLayout::ReadFields(engine::Fields& fields) {
  MineAnyGameProcessLayout::ReadFields(fields);
  fields.Read("freeGamePanel", freegameObj);
  fields.Read("panel", animatorPanel);
  fields.Read("agEffect", agEffect);
  fields.Read("gameCountText", textCount);
}
