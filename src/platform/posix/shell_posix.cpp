#include "platform/shell.h"

// No Linux shell reads the store; desktop integration is installed instead.
void NotifyAssociationsChanged() {}
