#pragma once
// The groupware vendor's fixed names that the protocol leaves to us. Kept in one place so that a
// server which insists on other values needs one change only.

namespace Orvy {
namespace API {

// Scheme and host of the groupware's service namespaces; the service path follows it.
constexpr char kVendorNamespaceHost[] = "http://wsdl.groupware.example";

// Mail domain of the groupware side, put after "@" in the UIDs of events made from schedules.
constexpr char kVendorMailDomain[] = "groupware.example";

}  // namespace API
}  // namespace Orvy
