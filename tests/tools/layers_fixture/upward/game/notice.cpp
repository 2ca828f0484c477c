// A service that reaches up into a screen: the check must refuse it.
#include "screens/list.h"
