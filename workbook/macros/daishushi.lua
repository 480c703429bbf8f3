-- The algebra sheet. The pupil types a polynomial's coefficients into
-- B26:I26, an expression into D14 and its unknowns' values into B18:B22; a
-- change of any of them asks the toolbox to work the sheet again.
local inputs = { "B26:I26", "D14", "B18:B22" }

function Worksheet_Change(target)
  serve_input_change(target, "daishushi", inputs)
end
