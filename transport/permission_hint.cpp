#include "transport/permission_hint.h"

namespace tavlo {

// The shipped udev rule grants the node to the user of the local seat only, so
// a session over SSH is refused even with the rule in place.
const char* PermissionHint() {
    return "The KOTAR board is present, but this user may not open it. Install the udev rule "
           "shipped with the program (packaging/70-kotar.rules) into /etc/udev/rules.d/, then "
           "unplug and replug the board; the rule grants the board to the user of the local "
           "seat only, not to a session over SSH.";
}

const char* PermissionHintFrench() {
    return "L'interface KOTAR est branchée, mais cet utilisateur n'a pas le droit de l'ouvrir. "
           "Installez la règle udev livrée avec le programme (packaging/70-kotar.rules) dans "
           "/etc/udev/rules.d/, puis débranchez et rebranchez l'interface ; la règle donne "
           "l'interface à l'utilisateur de la session locale seulement, pas à une session "
           "SSH.";
}

}  // namespace tavlo
