#pragma once
// Standard input, output and error that a parent left closed are opened on
// /dev/null before anything else opens a file or a connection: otherwise the
// first one opened (the X connection, say) becomes fd 2, and whatever is
// written to standard error goes into it.

namespace vintrel::linux_backend {

void OpenClosedStandardStreams() noexcept;

}  // namespace vintrel::linux_backend
