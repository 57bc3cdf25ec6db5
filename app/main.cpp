#include "engine/log.h"
int main() { engine::log::Info("varemo"); return 0; }
