// The forms the fit and the raster were compiled in, against the build's
// ORBELANZA_PORTABLE option (ORBELANZA_PORTABLE_BUILD, 0 or 1, set by
// tests/fit.cmake).  The portable build's tests prove the plain C++ forms
// only if those forms were built: an option that stopped reaching fit/ or
// raster/ would leave them testing the default forms again, and pass.
#include "fit.h"
#include "raster.h"

#include <gtest/gtest.h>

#include <string>

#ifndef ORBELANZA_PORTABLE_BUILD
#error "ORBELANZA_PORTABLE_BUILD must say which forms this build asked for"
#endif

namespace {

// What the compiler offers: the default forms are built only where it has
// them (the same conditions as fit.cpp's and raster.cpp's).
#if defined(__GNUC__)
const bool HAVE_VECTOR_EXTENSION = true;
#else
const bool HAVE_VECTOR_EXTENSION = false;
#endif
#if defined(__SIZEOF_INT128__)
const bool HAVE_INT128 = true;
#else
const bool HAVE_INT128 = false;
#endif

struct FormCase {
	const char *subsystem;
	const char *(*form)();
	const char *portable; // with ORBELANZA_PORTABLE=ON
	const char *native;   // without it, where the compiler has the extension
	bool compilerHasIt;
};

const FormCase FORM_CASES[] = {
        {"fit", fitSumsForm, "scalar loop", "paired lanes", HAVE_VECTOR_EXTENSION},
        {"raster", rasterSquareForm, "32-bit halves", "__int128", HAVE_INT128},
};

TEST(BuildForm, EachSubsystemWasCompiledInTheFormTheOptionAsksFor)
{
	for (const FormCase &c : FORM_CASES) {
		SCOPED_TRACE(c.subsystem);
		const std::string got = c.form();
		if (ORBELANZA_PORTABLE_BUILD)
			EXPECT_EQ(got, c.portable);
		else
			EXPECT_EQ(got, c.compilerHasIt ? c.native : c.portable);
	}
}

} // namespace
