// Boost.URL's compiled part, for targets without a prebuilt library.
#include <boost/url/src.hpp>
