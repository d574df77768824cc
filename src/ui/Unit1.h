// The configuration dialog.
#ifndef KOVRA_UI_UNIT1_H_
#define KOVRA_UI_UNIT1_H_

// Initialises the application, creates the dialog as its main form and runs
// it until it closes.
void RunConfigurationDialog();

#endif  // KOVRA_UI_UNIT1_H_
