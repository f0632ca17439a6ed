/* The module has no main: the package calls the eight C functions of
 * lectern.h directly. This file only gives the link a source of its own. */
#include <lectern.h>
