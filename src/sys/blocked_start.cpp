#include "sys/blocked_start.h"

namespace recomp::sys {

std::optional<std::string_view> blockedStartAdvice(std::uint32_t code) {
  switch (code) {
    case 4551:  // ERROR_SYSTEM_INTEGRITY_POLICY_VIOLATION
    case 4553:  // ERROR_SYSTEM_INTEGRITY_POLICY_NOT_SIGNED
      return "Windows' application control (Smart App Control or a policy of this computer) "
             "runs only programs it trusts, and a program built on this computer is new and "
             "unsigned. Smart App Control can be turned off in Windows Security, under App & "
             "browser control; a policy is changed by whoever manages this computer.";
    case 4556:  // ERROR_SYSTEM_INTEGRITY_REPUTATION_MALICIOUS
    case 4557:  // ERROR_SYSTEM_INTEGRITY_REPUTATION_PUA
    case 4558:  // ERROR_SYSTEM_INTEGRITY_REPUTATION_DANGEROUS_EXT
    case 4559:  // ERROR_SYSTEM_INTEGRITY_REPUTATION_OFFLINE
      return "Smart App Control blocked it: it runs only programs it knows, and a program built "
             "on this computer is new to it. Smart App Control can be turned off in Windows "
             "Security, under App & browser control.";
    case 786:   // ERROR_ACCESS_DISABLED_NO_SAFER_UI_BY_POLICY
    case 1260:  // ERROR_ACCESS_DISABLED_BY_POLICY
      return "A policy of this computer (a software restriction or AppLocker rule) does not let "
             "programs run from this folder. Choose a build folder that the policy allows; whoever "
             "manages this computer knows which.";
    case 225:  // ERROR_VIRUS_INFECTED
    case 226:  // ERROR_VIRUS_DELETED
      return "The antivirus program took it for a threat: a program built on this computer is "
             "new to it. If you trust the port's source, allow the file in the antivirus program "
             "(Windows Security: Protection history) and try again.";
    default:
      return std::nullopt;
  }
}

}  // namespace recomp::sys
