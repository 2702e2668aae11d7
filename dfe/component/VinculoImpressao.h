#pragma once

// The link between a family's component and its print-out, which runs both ways and owns
// neither side: linking either side links the other, and a side linked elsewhere or destroyed
// clears the link the other held to it. Each side keeps a plain pointer to the other; these
// routines are the one place that keeps the two pointers in step.

namespace tarvo {

// AEste's link ALigado set to ANovo (null unlinks). The side linked before forgets AEste; the
// new one, when it does not point back at AEste yet, is linked back through ALigarVolta (its own
// setter, given the new side). AVolta is the other side's pointer to this side's type.
template <class TEste, class TOutro, class TLigarVolta>
void LigarVinculo(TEste* AEste, TOutro*& ALigado, TOutro* ANovo, TEste* TOutro::*AVolta, TLigarVolta ALigarVolta) {
  if (ANovo == ALigado) return;
  TOutro* antigo = ALigado;
  ALigado = nullptr;
  if (antigo && antigo->*AVolta == AEste) antigo->*AVolta = nullptr;
  ALigado = ANovo;
  if (ANovo && ANovo->*AVolta != AEste) ALigarVolta(*ANovo);
}

// The other side's link to AEste cleared, as AEste goes; ALigado emptied.
template <class TEste, class TOutro>
void DesfazerVinculo(TEste* AEste, TOutro*& ALigado, TEste* TOutro::*AVolta) {
  if (ALigado && ALigado->*AVolta == AEste) ALigado->*AVolta = nullptr;
  ALigado = nullptr;
}

}  // namespace tarvo
