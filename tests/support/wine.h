// Whether this test program runs under Wine rather than on Windows or Linux,
// for the few checks where Wine itself departs from Windows: such a test says
// so and what Windows does. Test-only; any thread.
#pragma once

namespace zelmo::testing {

bool under_wine();

}  // namespace zelmo::testing
