#include "ui/Unit1.h"

#include <cstdio>

// The dialog is not built yet; say so instead of showing nothing.
void RunConfigurationDialog() {
  std::fputs("kovra_config: the configuration dialog is not built yet\n", stderr);
}
