#include "json/vozaz.h"
