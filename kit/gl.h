#pragma once
// The GL header of the kit: entry points come from our private copy of GLEW.
#include <GL/glew.h>
