-- The workbook's module: counts its openings in calc!B5.

function Workbook_Open()
  local sheet = ThisWorkbook:Worksheets("calc")
  sheet:Range("B5").Value = (sheet:Range("B5").Value or 0) + 1
end
