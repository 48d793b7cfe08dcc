#pragma once
// Marks the two functions a plug-in binary exports; everything else stays hidden.
#if defined(_WIN32)
#define TARNFX_EXPORT __declspec(dllexport)
#else
#define TARNFX_EXPORT __attribute__((visibility("default")))
#endif
