// Clang's thread-safety attributes, spelled once for the whole project: what
// a lock guards and what a function needs held is written beside the code,
// and a clang build with -Wthread-safety proves it. Other compilers see
// nothing.
#pragma once

#if defined(__clang__)
#define GEO2D_THREAD_ATTRIBUTE(x) __attribute__((x))
#else
#define GEO2D_THREAD_ATTRIBUTE(x)
#endif

#define CAPABILITY(x) GEO2D_THREAD_ATTRIBUTE(capability(x))
#define SCOPED_CAPABILITY GEO2D_THREAD_ATTRIBUTE(scoped_lockable)
#define GUARDED_BY(x) GEO2D_THREAD_ATTRIBUTE(guarded_by(x))
#define PT_GUARDED_BY(x) GEO2D_THREAD_ATTRIBUTE(pt_guarded_by(x))
#define REQUIRES(...) GEO2D_THREAD_ATTRIBUTE(requires_capability(__VA_ARGS__))
#define ACQUIRE(...) GEO2D_THREAD_ATTRIBUTE(acquire_capability(__VA_ARGS__))
#define RELEASE(...) GEO2D_THREAD_ATTRIBUTE(release_capability(__VA_ARGS__))
#define EXCLUDES(...) GEO2D_THREAD_ATTRIBUTE(locks_excluded(__VA_ARGS__))
#define RETURN_CAPABILITY(x) GEO2D_THREAD_ATTRIBUTE(lock_returned(x))
#define NO_THREAD_SAFETY_ANALYSIS GEO2D_THREAD_ATTRIBUTE(no_thread_safety_analysis)
