// The shell, which follows the file associations.
#ifndef KOVRA_PLATFORM_SHELL_H_
#define KOVRA_PLATFORM_SHELL_H_

// Tells the shell that the file associations changed (SHChangeNotify with
// SHCNE_ASSOCCHANGED on Windows; nothing on Linux, where no shell reads the
// store).
void NotifyAssociationsChanged();

#endif  // KOVRA_PLATFORM_SHELL_H_
